# Writes the linker options that make a program define what the live
# modules (QaLive.so, QaWeb.so) take from it: one -Wl,--require-defined for
# each of our symbols a module leaves undefined (names LiveExports.list
# exports). The option pulls the symbol's object out of the static
# libraries, as a call would, and fails the program's link when no library
# defines it, instead of the module failing to load on a desktop.
#   cmake -DMODULES="QaLive.so;QaWeb.so" -DNM=nm -DOUT=QaLiveNeeds.rsp -P ModuleNeeds.cmake
set(needed "")
foreach(module ${MODULES})
  execute_process(COMMAND ${NM} -D --undefined-only ${module} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the undefined symbols of ${module}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*U[ \t]+" "" symbol "${line}")
    string(REGEX REPLACE "@.*$" "" symbol "${symbol}")
    if(symbol MATCHES "^_Z(N|NK|TVN|TIN|TSN|TTN|ZN|ZNK|GVZN|GVZNK)2qa")
      list(APPEND needed "${symbol}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES needed)
list(SORT needed)
set(options "")
foreach(symbol ${needed})
  string(APPEND options "-Wl,--require-defined=${symbol}\n")
endforeach()
# Rewritten only when it changes: the programs relink on a change.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL options)
  file(WRITE ${OUT} "${options}")
endif()
