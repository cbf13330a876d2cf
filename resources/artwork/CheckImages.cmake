# Renders the pictures into a scratch folder and fails when the committed set
# differs from what the generator draws now.
#   cmake -DGENERATOR=<exe> -DSCRATCH=<dir> -DIMAGES=<dir> -P CheckImages.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed (${rc})")
endif()

file(GLOB rendered RELATIVE "${SCRATCH}" "${SCRATCH}/*.png")
file(GLOB committed RELATIVE "${IMAGES}" "${IMAGES}/*.png")
list(SORT rendered)
list(SORT committed)
if(NOT rendered STREQUAL committed)
  message(FATAL_ERROR "picture set differs: generated [${rendered}], committed [${committed}]")
endif()

set(stale "")
foreach(name IN LISTS rendered)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${name}" "${IMAGES}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND stale "${name}")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "committed pictures are out of date: ${stale} (regenerate, see resources/README.md)")
endif()
