# Runs arpenwell for a few frames without a display and checks what it leaves.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# Long enough for the loading scene to hand over to the intro of a first start.
execute_process(COMMAND "${PROGRAM}" --frames 120 --screenshot "${WORK}/last.png" --writable-path "${WORK}/data"
                        --score-server http://127.0.0.1:9/ --promotion-server http://127.0.0.1:9/
                RESULT_VARIABLE result ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "arpenwell --frames 120 failed with ${result}:\n${log}")
endif()
if(log MATCHES "no scene is registered|failed to set up|lacks")
  message(FATAL_ERROR "arpenwell could not open one of its scenes:\n${log}")
endif()
if(NOT EXISTS "${WORK}/data/UserDefault.sqlite")
  message(FATAL_ERROR "arpenwell kept nothing in its writable folder")
endif()
file(READ "${WORK}/last.png" header LIMIT 8 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "no PNG screenshot written")
endif()
# --song opens that song's game at once.
execute_process(COMMAND "${PROGRAM}" --song 0 --frames 5 --screenshot "${WORK}/song.png" --writable-path "${WORK}/data"
                        --promotion-server http://127.0.0.1:9/
                RESULT_VARIABLE result ERROR_VARIABLE log)
if(NOT result EQUAL 0 OR log MATCHES "scenes are not built yet" OR NOT EXISTS "${WORK}/song.png")
  message(FATAL_ERROR "arpenwell --song 0 did not open the game (exit ${result}):\n${log}")
endif()
execute_process(COMMAND "${PROGRAM}" --song 100000 --frames 2 --writable-path "${WORK}/data"
                        --promotion-server http://127.0.0.1:9/
                RESULT_VARIABLE result ERROR_VARIABLE log)
if(NOT result EQUAL 0 OR NOT log MATCHES "there is no song 100000")
  message(FATAL_ERROR "arpenwell --song 100000 did not say the song is missing (exit ${result}):\n${log}")
endif()
foreach(bad "--frames;0" "--frames;-3" "--frames" "--no-such-option" "--song;-1" "--song;x" "--song")
  execute_process(COMMAND "${PROGRAM}" ${bad} RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
  if(NOT refused EQUAL 2)
    message(FATAL_ERROR "arpenwell accepted the command line '${bad}' (exit ${refused})")
  endif()
endforeach()
