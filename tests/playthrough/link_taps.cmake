# Plays links.script with the programs that open links (xdg-open, which the window's SDL opener
# runs, and the usual browsers) shadowed on PATH by stand-ins that only leave a mark, and BROWSER
# pointing at one. The run must pass, say the openable address instead of opening it, refuse the
# two unsafe ones, and leave no mark: a headless run starts no opener.
# -DSTORY=program -DSCRIPT=links.script -DOVERLAY=fixture folder -DWORK=scratch folder
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin)
set(mark ${WORK}/opened)
foreach(opener xdg-open x-www-browser www-browser sensible-browser gio gnome-open kde-open firefox chromium)
  file(WRITE ${WORK}/bin/${opener} "#!/bin/sh\necho \"${opener} $*\" >> '${mark}'\n")
  file(CHMOD ${WORK}/bin/${opener} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
set(ENV{PATH} "${WORK}/bin:$ENV{PATH}")
set(ENV{BROWSER} "${WORK}/bin/xdg-open")
execute_process(COMMAND ${STORY} --headless --size 540x960 --overlay ${OVERLAY} --script ${SCRIPT}
                        --data-dir ${WORK}/data
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}:\n${all}")
endif()
if(EXISTS ${mark})
  file(READ ${mark} opened)
  message(FATAL_ERROR "a headless run started an opener:\n${opened}\n${all}")
endif()
foreach(expected
    "story: would open https://maker.example/tumblr\n"
    "not opening \"https://maker.example@evil.example/\" for Facebook: a user part before the host"
    "not opening \"https://maker.example/\\xe2\\x80\\xaegnp.exe\" for Twitter: a character outside printable ASCII")
  string(FIND "${all}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output does not hold \"${expected}\":\n${all}")
  endif()
endforeach()
string(FIND "${all}" "would open https://maker.example@" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "an unsafe address was handed on:\n${all}")
endif()
message(STATUS "${all}")
