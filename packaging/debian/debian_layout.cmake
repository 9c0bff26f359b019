# Run by CPack after it installed the packages' files into its staging
# folders and before it makes the packages: puts the files whose place or
# form Debian wants otherwise than a /usr/local install there. The man page
# is compressed (gzip -9n), and zsh's completion goes where Debian's zsh
# looks for those of packages.
file(GLOB_RECURSE staged LIST_DIRECTORIES FALSE "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$")
    execute_process(COMMAND gzip -9 -n -f "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
  elseif(file MATCHES "^(.*/share/zsh)/site-functions/([^/]+)$")
    set(zsh "${CMAKE_MATCH_1}")
    file(MAKE_DIRECTORY "${zsh}/vendor-completions")
    file(RENAME "${file}" "${zsh}/vendor-completions/${CMAKE_MATCH_2}")
    file(GLOB left "${zsh}/site-functions/*")
    if(left STREQUAL "")
      file(REMOVE_RECURSE "${zsh}/site-functions")
    endif()
  endif()
endforeach()
