# Warning set of every target of the project.
function(port_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(PORT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
