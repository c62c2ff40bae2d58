cmake_minimum_required(VERSION 3.25)
# lansuo-cli.exe --help prints the usage text made for Windows (the one the
# zip's README.txt holds), naming no Linux path.
#   cmake -DEMULATOR=<wine> -DCLI=<lansuo-cli.exe> -DUSAGE=<the build's usage.txt> -P windows_help_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=C.UTF-8 ${EMULATOR} ${CLI} --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lansuo-cli.exe --help failed (${rc}): ${err}")
endif()
string(REPLACE "\r\n" "\n" out "${out}")
file(READ "${USAGE}" usage)
if(NOT out STREQUAL usage)
  message(FATAL_ERROR "lansuo-cli.exe --help printed:\n${out}\nnot the usage text ${USAGE}:\n${usage}")
endif()
foreach(linux_only "~/" ".local" "XDG_DATA_HOME" "SIGINT" "/settings.ini")
  string(FIND "${out}" "${linux_only}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "lansuo-cli.exe --help names ${linux_only}:\n${out}")
  endif()
endforeach()
