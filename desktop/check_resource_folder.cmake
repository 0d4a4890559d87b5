# arpenwell refuses a resource folder that holds no game: one line saying
# what is missing and a failing exit, before any window or scene.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/empty" "${WORK}/res-is-a-file")
file(WRITE "${WORK}/a-file" "")
file(WRITE "${WORK}/res-is-a-file/res" "")
foreach(case "missing;does not exist" "a-file;is not a folder" "empty;holds no res/ folder"
             "res-is-a-file;holds no res/ folder")
  list(GET case 0 folder)
  list(GET case 1 said)
  execute_process(COMMAND "${PROGRAM}" --resources "${WORK}/${folder}" --frames 30 --writable-path "${WORK}/data"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE log)
  string(REGEX MATCHALL "\n" breaks "${log}")
  list(LENGTH breaks lines)
  if(result EQUAL 0 OR NOT lines EQUAL 1 OR NOT log MATCHES "^arpenwell: .*${WORK}/${folder} ${said}")
    message(FATAL_ERROR "arpenwell --resources ${folder}: exit ${result}, wanted one line saying it ${said}:\n${log}")
  endif()
endforeach()
if(EXISTS "${WORK}/data")
  message(FATAL_ERROR "arpenwell started the game on a resource folder without it")
endif()
