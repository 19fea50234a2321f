# Puts the shipped defaults of dist/ into the program folder where a file is missing:
#   cmake -DDIST=<dist folder> -DPROGRAM=<program folder> -P ProgramFolder.cmake
# A file that is already there is the operator's or the program's (alarm files, plans, rights,
# settings, the site) and is never replaced, however old; deleting the folder is the reset. Only the
# program's texts in Language/, which nobody edits, follow the repository.
if(NOT DIST OR NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DDIST=<dist folder> -DPROGRAM=<program folder> -P ProgramFolder.cmake")
endif()
file(GLOB_RECURSE shipped RELATIVE ${DIST} ${DIST}/*)
foreach(file IN LISTS shipped)
  set(target ${PROGRAM}/${file})
  if(file MATCHES "^Language/")
    get_filename_component(folder ${target} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${DIST}/${file} ${target} ONLY_IF_DIFFERENT)
  elseif(NOT EXISTS ${target})
    get_filename_component(folder ${target} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${DIST}/${file} ${target})
  endif()
endforeach()
