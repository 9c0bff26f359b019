# Installs the build into a fresh prefix and runs the installed command from
# a folder of its own: it must find the module from its own location.
#   cmake -DBUILD=<build tree> -DWORK=<folder> -DEXE=<suffix> [-DEMULATOR=<runner>]
#         [-DMAN_PAGE=ON] -P install_runs.cmake
# MAN_PAGE: the build made the man page and the shell completions.

if(NOT BUILD OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DBUILD=... -DWORK=... -P install_runs.cmake")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(stashbox ${WORK}/prefix/bin/stashbox${EXE})
foreach(args "save;s.sbx;[#a: 1]" "load;s.sbx")
  execute_process(COMMAND ${EMULATOR} ${stashbox} ${args} WORKING_DIRECTORY ${WORK}/elsewhere
                  RESULT_VARIABLE status OUTPUT_FILE ${WORK}/out.txt ERROR_FILE ${WORK}/err.txt)
  file(READ ${WORK}/out.txt out)
  file(READ ${WORK}/err.txt err)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "installed stashbox ${args}: exit status ${status}\n${err}")
  endif()
endforeach()
if(NOT out STREQUAL "[#a: 1]\n")
  message(SEND_ERROR "installed stashbox load printed [${out}]")
endif()
if(MAN_PAGE)
  foreach(installed man/man1/stashbox.1 bash-completion/completions/stashbox
                    zsh/site-functions/_stashbox)
    if(NOT EXISTS ${WORK}/prefix/share/${installed})
      message(SEND_ERROR "cmake --install put no share/${installed}")
    endif()
  endforeach()
endif()
