# velmor_help_window_beside(<target>)
#
# An executable that opens the help loads the help window module from its own
# folder (or from ../lib/velmor when installed): in the build tree a link
# beside the executable points at the module, so no build folder is compiled
# into the program.
function(velmor_help_window_beside target)
  add_dependencies(${target} velmor_help_window)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:velmor_help_window>
            $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:velmor_help_window>
    VERBATIM)
endfunction()
