# velmor_modules_beside(<target>)
#
# An executable loads the program's modules (the help window, the version
# check) from its own folder (or from the library folder when installed): in
# the build tree links beside the executable point at the modules, so no
# build folder is compiled into the program.
function(velmor_modules_beside target)
  foreach(module velmor_help_window velmor_version_check_module)
    add_dependencies(${target} ${module})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${module}>
              $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:${module}>
      VERBATIM)
  endforeach()
endfunction()
