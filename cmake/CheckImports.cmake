cmake_minimum_required(VERSION 3.25)
# Fails when a program of the Windows build imports a DLL that is not
# Windows' own: each .exe must run from a bare folder on a bare system.
#   cmake -DOBJDUMP=<mingw objdump> -DDIR=<build folder> -P CheckImports.cmake
set(system_dlls
  kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 comctl32 comdlg32
  shlwapi winmm ws2_32 bcrypt ntdll msvcrt version imm32 uxtheme dwmapi winspool)

file(GLOB_RECURSE programs "${DIR}/*.exe")
list(FILTER programs EXCLUDE REGEX "/CMakeFiles/")  # CMake's own probes
if(NOT programs)
  message(FATAL_ERROR "no .exe under ${DIR}")
endif()
set(failed "")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${OBJDUMP}" -p "${program}"
                  OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${program}: ${err}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
  set(dlls "")
  foreach(line IN LISTS names)
    string(REGEX REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" dll)
    string(REGEX REPLACE "\\.dll$" "" base "${dll}")
    list(APPEND dlls "${dll}")
    if(NOT base IN_LIST system_dlls AND NOT base MATCHES "^api-ms-win-")
      string(APPEND failed "${program} imports ${dll}\n")
    endif()
  endforeach()
  if(NOT dlls)
    string(APPEND failed "${program}: no import table found\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "DLLs that are not Windows' own:\n${failed}")
endif()
list(LENGTH programs count)
message(STATUS "${count} programs import only Windows' own DLLs")
