# The install, checked from outside: `cmake --install` of the build folder
# BUILD into a fresh prefix under WORK, then the installed lansuo-cli asked
# where its data folder is (a dry run of a macro that does not exist names
# the script it could not read), with and without XDG_DATA_HOME; the
# build folder's own copy keeps soft_data beside itself.
#   cmake -DBUILD=... -DWORK=... -DCLI=<build's lansuo-cli> -P install_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${error}")
endif()

foreach(file bin/lansuo bin/lansuo-cli share/applications/lansuo.desktop share/lansuo/installed
             share/icons/hicolor/48x48/apps/lansuo.png share/icons/hicolor/256x256/apps/lansuo.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ ${prefix}/share/applications/lansuo.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=岚梭" "Exec=lansuo" "Icon=lansuo")
  string(FIND "\n${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "lansuo.desktop lacks the line ${line}: ${entry}")
  endif()
endforeach()
string(FIND "${entry}" "\nCategories=Utility;\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "lansuo.desktop is not in the Utility category: ${entry}")
endif()

# A PNG of 256 x 256 pixels: the signature, then IHDR's width and height.
file(READ ${prefix}/share/icons/hicolor/256x256/apps/lansuo.png head LIMIT 24 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a0000000d494844520000010000000100")
  message(FATAL_ERROR "the 256x256 icon is no 256 x 256 PNG: ${head}")
endif()

# Where a program keeps its data: the path in its complaint about a macro
# that is not there.
function(expect_data_root program root)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${program} run --macro NONE --dry-run
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "in ${root}/岚梭脚本" at)
  if(NOT status EQUAL 1 OR at EQUAL -1)
    message(FATAL_ERROR "${program} (${ARGN}): expected data in ${root}, said (${status}): ${err}")
  endif()
endfunction()
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/xdg)
expect_data_root(${prefix}/bin/lansuo-cli ${WORK}/home/.local/share/lansuo/soft_data
                 --unset=XDG_DATA_HOME HOME=${WORK}/home)
expect_data_root(${prefix}/bin/lansuo-cli ${WORK}/xdg/lansuo/soft_data
                 XDG_DATA_HOME=${WORK}/xdg HOME=${WORK}/home)
get_filename_component(cli_folder ${CLI} DIRECTORY)
expect_data_root(${CLI} ${cli_folder}/soft_data XDG_DATA_HOME=${WORK}/xdg HOME=${WORK}/home)
file(REMOVE_RECURSE ${WORK})
