# Writes the linker options that make a program define what the module
# QaLive.so takes from it: one -Wl,--require-defined for each of our symbols
# the module leaves undefined (the names LiveExports.list exports). The
# option pulls the symbol's object out of the static libraries, as a call
# would, and fails the program's link when no library defines it, instead
# of the module failing to load on a desktop.
#   cmake -DMODULE=QaLive.so -DNM=nm -DOUT=QaLiveNeeds.rsp -P ModuleNeeds.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the undefined symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(options "")
foreach(line ${lines})
  string(REGEX REPLACE "^[ \t]*U[ \t]+" "" symbol "${line}")
  string(REGEX REPLACE "@.*$" "" symbol "${symbol}")
  if(symbol MATCHES "^_Z(N|NK|TVN|TIN|TSN|TTN|ZN|ZNK|GVZN|GVZNK)2qa")
    string(APPEND options "-Wl,--require-defined=${symbol}\n")
  endif()
endforeach()
# Rewritten only when it changes: the programs relink on a change.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL options)
  file(WRITE ${OUT} "${options}")
endif()
