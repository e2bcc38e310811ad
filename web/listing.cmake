# cmake -DDIR=folder -DOUT=file -P listing.cmake: writes the folder's files with sizes and times to OUT,
# touching OUT only when the listing changed (so that what depends on it rebuilds only then).
# The generator's own stamp is touched on every run, changed or not: the pack's files say what changed.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${DIR} ${DIR}/*)
list(REMOVE_ITEM files .assetgen-stamp)
list(SORT files)
set(text "")
foreach(f ${files})
    file(SIZE ${DIR}/${f} size)
    file(TIMESTAMP ${DIR}/${f} time "%s" UTC)
    string(APPEND text "${f} ${size} ${time}\n")
endforeach()
set(old "")
if(EXISTS ${OUT})
    file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUT} "${text}")
endif()
