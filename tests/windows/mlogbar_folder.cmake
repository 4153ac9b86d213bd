# A fresh working folder for one mlogbar run: `folder` emptied and made,
# with an mlogbar.dat of `lines` (a "," between lines; DOS line ends), or
# none when `lines` is empty. Included by the mlogbar.exe test scripts.
function(make_mlogbar_folder folder lines)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  if(lines)
    string(REPLACE "," "\r\n" text "${lines}")
    file(WRITE ${folder}/mlogbar.dat "${text}\r\n")
  endif()
endfunction()
