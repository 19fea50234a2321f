# The README's picture: the main window with four cameras playing, taken by the built program
# itself (--screenshots --four-cameras), headless, in a fresh program folder of its own so that
# the operator's folder and its log are left alone.
#   cmake -DDIST=<dist folder> -DPROGRAM=<program folder> -DWORK=<scratch folder> -DOUT=<picture>
#         [-DTIMEOUT=<seconds, 300>] -P ReadmePicture.cmake
if(NOT DIST OR NOT PROGRAM OR NOT WORK OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DDIST=.. -DPROGRAM=.. -DWORK=.. -DOUT=.. -P ReadmePicture.cmake")
endif()
if(NOT TIMEOUT)
  set(TIMEOUT 300)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DIST}/ DESTINATION ${WORK})
file(GLOB built ${PROGRAM}/OVS200 ${PROGRAM}/*.so)
file(COPY ${built} DESTINATION ${WORK})
foreach(generated Interface bmp res Icon ocx LoginWait Sound)
  if(EXISTS ${PROGRAM}/${generated})
    file(COPY ${PROGRAM}/${generated} DESTINATION ${WORK})
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VELA_UI_BACKEND=headless
          ${WORK}/OVS200 --screenshots ${WORK}/shots --login admin:admin --exit-after-login --four-cameras
  WORKING_DIRECTORY ${WORK}
  TIMEOUT ${TIMEOUT}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/shots/mainframe-playing.png)
  message(FATAL_ERROR "The main window's picture was not taken (${result}):\n${output}")
endif()
get_filename_component(folder ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${WORK}/shots/mainframe-playing.png ${OUT})
file(REMOVE_RECURSE ${WORK})
