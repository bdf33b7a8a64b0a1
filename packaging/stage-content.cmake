# Lays out the installed content folder share/zarv in the build folder: the demo content
# with the editor's helper files (a main folder of its own), its models converted by the
# built ZarvXConv as make demo converts them, without the scripts that drew it.
# Run with -DSOURCE=demo-folder -DDEST=build/share/zarv -DXCONV=path/to/ZarvXConv.
foreach(variable SOURCE DEST XCONV)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "stage-content.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${DEST})
file(COPY ${SOURCE}/ DESTINATION ${DEST}
  PATTERN "*.py" EXCLUDE
  PATTERN ".gitignore" EXCLUDE
  PATTERN "*.z3d" EXCLUDE
  PATTERN "*.dds" EXCLUDE
  PATTERN "Splines/*/*.x" EXCLUDE)

function(convert)
  execute_process(COMMAND ${XCONV} --no-window ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ZarvXConv could not convert ${ARGN}")
  endif()
endfunction()

set(models ${DEST}/Sceneryobjects/Zarv_Demo/model)
convert(${models}/shelter.x ${models}/signpost.x ${models}/timetable.x ${models}/junction.x)
convert(--separate-files ${models}/shelter.x)
