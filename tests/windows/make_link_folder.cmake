# Makes the drive folder that the Windows link tests open under wine, with
# the host's own symbolic links in it, which wine shows as the files and
# folders they lead to: links that stay inside the drive, links that lead
# out of it (relative and absolute), and one that leads nowhere. Beside it,
# the bytes the host says an ordinary user may still write there (df), for
# the drive's free space. Run natively by CTest before those tests, in
# FOLDER, afresh.
cmake_minimum_required(VERSION 3.14)
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/drive/INNER ${FOLDER}/outside/SUB)
file(WRITE ${FOLDER}/drive/LOG.DAT "log")
file(WRITE ${FOLDER}/drive/INNER/IN.TXT "in")
file(WRITE ${FOLDER}/outside/SECRET.TXT "secret")
file(WRITE ${FOLDER}/outside/SUB/DEEP.TXT "deep")
file(WRITE ${FOLDER}/outside/KEEP.TXT "keep")

# link name, where it leads
set(links
  "INLINK|INNER" "INFILE.TXT|LOG.DAT" "OUTDIR|../outside" "OUTFILE.TXT|../outside/SECRET.TXT"
  "ABSFILE.TXT|${FOLDER}/outside/SECRET.TXT" "ABSDIR|${FOLDER}/outside" "DANGLING.TXT|NOWHERE.TXT"
  "INNER/ROUND.TXT|../../drive/LOG.DAT"
  # for the writes and removals, which change them
  "WRITTEN.TXT|../outside/KEEP.TXT" "REMOVED.TXT|${FOLDER}/outside/KEEP.TXT" "INREMOVE.TXT|LOG.DAT")
foreach(link ${links})
  string(REPLACE "|" ";" fields "${link}")
  list(GET fields 0 name)
  list(GET fields 1 target)
  file(CREATE_LINK ${target} ${FOLDER}/drive/${name} SYMBOLIC RESULT result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "link ${name} -> ${target}: ${result}")
  endif()
endforeach()

execute_process(COMMAND df --output=avail -B1 ${FOLDER}/drive TIMEOUT 30 RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "df: ${result}")
endif()
string(REGEX MATCH "[0-9]+" available "${out}")
file(WRITE ${FOLDER}/available.txt "${available}")
