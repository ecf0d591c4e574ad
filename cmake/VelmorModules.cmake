# The program's modules, loaded when their part is first used (the help
# window, the version check, printing), are installed in a folder of their own
# among the system's libraries (as Debian keeps a program's private
# libraries), where the program looks for them from its own folder
# (ResolveProgramModule).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VELMOR_MODULES_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/velmor)
else()
  set(VELMOR_MODULES_DIR lib/velmor)
endif()

# velmor_modules_beside(<target>)
#
# An executable loads the program's modules from its own folder (or from the library folder when installed): in
# the build tree links beside the executable point at the modules, so no
# build folder is compiled into the program.
function(velmor_modules_beside target)
  foreach(module velmor_help_window velmor_version_check_module velmor_printing)
    add_dependencies(${target} ${module})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${module}>
              $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:${module}>
      VERBATIM)
  endforeach()
endfunction()
