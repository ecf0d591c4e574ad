# The program's libraries in layers, lowest first. A library may link the
# libraries of any lower layer. Within a layer it may link the libraries of
# its own folder (src/<folder>, its ui folder included) and those that
# VELMOR_LAYER_USES lists for it, nothing else. velmor_check_layers() stops
# the configuration on any other link, naming both libraries, and on a
# library under src/ that the table does not place.
#
# The README's picture of the layers (docs/layers.svg) is drawn from this
# table by cmake/DrawLayers.cmake; a test keeps the two equal.
set(VELMOR_LAYERS
  "base|velmor_base"
  "settings|velmor_settings"
  "l10n|velmor_l10n velmor_l10n_flags"
  "model|velmor_model"
  "serial|velmor_port_links velmor_serial"
  "operations|velmor_operations"
  "features|velmor_find velmor_compare velmor_log velmor_trend velmor_register velmor_reports velmor_certificate_record velmor_report_printing velmor_printing velmor_help velmor_version_check velmor_version_check_module velmor_help_loader"
  "widgets|velmor_widgets velmor_icons"
  "shell|velmor_shell"
  "ui|velmor_windows velmor_find_ui velmor_compare_ui velmor_log_ui velmor_trend_ui velmor_register_ui velmor_reports_ui velmor_settings_ui velmor_help_form velmor_help_window"
  "app|velmor_app velmor")

# Uses between folders of one layer: "library -> library".
set(VELMOR_LAYER_USES
  # the certificate's checks are kept in the register
  "velmor_certificate_record -> velmor_register"
  # the monitor window shows the trend
  "velmor_windows -> velmor_trend_ui")

# The layer (its index in VELMOR_LAYERS) of ATarget in AVariable, -1 when the
# table does not place it.
function(velmor_layer_of target variable)
  set(index 0)
  foreach(layer IN LISTS VELMOR_LAYERS)
    string(REPLACE "|" ";" parts "${layer}")
    list(GET parts 1 members)
    string(REPLACE " " ";" members "${members}")
    if(target IN_LIST members)
      set(${variable} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${variable} -1 PARENT_SCOPE)
endfunction()

function(velmor_layer_name index variable)
  list(GET VELMOR_LAYERS ${index} layer)
  string(REPLACE "|" ";" parts "${layer}")
  list(GET parts 0 name)
  set(${variable} "${name}" PARENT_SCOPE)
endfunction()

# The folder below src/ that holds ATarget ("register" for src/register/ui).
function(velmor_feature_of target variable)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${dir}")
  string(REGEX REPLACE "/.*" "" feature "${rel}")
  set(${variable} "${feature}" PARENT_SCOPE)
endfunction()

function(velmor_check_target target)
  velmor_layer_of(${target} layer)
  if(layer EQUAL -1)
    message(FATAL_ERROR "${target} is a library of the program that cmake/Layers.cmake does not place in a layer")
  endif()
  velmor_layer_name(${layer} layer_name)
  velmor_feature_of(${target} feature)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(used IN LISTS links interface_links)
    if(NOT used MATCHES "^velmor" OR used STREQUAL "velmor_options" OR NOT TARGET ${used})
      continue()
    endif()
    velmor_layer_of(${used} used_layer)
    if(used_layer EQUAL -1)
      continue()
    endif()
    velmor_layer_name(${used_layer} used_layer_name)
    if(used_layer GREATER layer)
      message(FATAL_ERROR "${target} (layer ${layer_name}) links ${used} (layer ${used_layer_name}), a layer "
                          "above it: a library may use only the layers below its own (cmake/Layers.cmake)")
    endif()
    if(used_layer EQUAL layer)
      velmor_feature_of(${used} used_feature)
      if(NOT used_feature STREQUAL feature AND NOT "${target} -> ${used}" IN_LIST VELMOR_LAYER_USES)
        message(FATAL_ERROR "${target} (src/${feature}) links ${used} (src/${used_feature}) of its own layer "
                            "${layer_name}, which VELMOR_LAYER_USES in cmake/Layers.cmake does not allow")
      endif()
    endif()
  endforeach()
endfunction()

# Checks every library and executable defined under src/ (AFolder and below).
function(velmor_check_layers folder)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR NOT target MATCHES "^velmor" OR target MATCHES "_resources_[0-9]+$")
      continue()
    endif()
    velmor_check_target(${target})
  endforeach()
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    velmor_check_layers("${subfolder}")
  endforeach()
endfunction()
