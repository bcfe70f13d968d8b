# The layers of src/, checked at every build: each file may include only from
# the folders listed for its own. Run as
#   cmake -DSOURCE_DIR=<src> -P checklayers.cmake
# and fails, naming the file and the line, when one reaches where it may not.
#
#   core/         core/
#   learning/     learning/, core/
#   decks/        decks/, core/
#   platform/     platform/, core/
#   update/       update/, core/
#   flash/        flash/, learning/, core/, platform/timer.h
#   speech/       speech/, core/, platform/speaker.h
#   gui/common/   gui/common/, flash/, update/, learning/, decks/, core/, and of platform/ only
#                 the interfaces a window is handed (dialogs, desktop, ...)
#   gui/<window>/ gui/<window>/, and what gui/common/ may include
#   features/common/  features/common/, gui/, speech/, flash/, update/, learning/, decks/, core/, platform/
#   features/<name>/  features/<name>/, and what features/common/ may include: no other feature
#   app/          everything
cmake_minimum_required(VERSION 3.25)

set(gui_may "gui/common/|flash/|update/|learning/|decks/|core/|platform/(desktop|dialogs|folders|keystate|screen|timer)\\.h")
set(features_may "features/common/|gui/|speech/|flash/|update/|learning/|decks/|core/|platform/")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(failures "")
foreach(source IN LISTS sources)
    if(source MATCHES "^app/")
        continue()
    elseif(source MATCHES "^core/")
        set(allowed "core/")
    elseif(source MATCHES "^learning/")
        set(allowed "learning/|core/")
    elseif(source MATCHES "^decks/")
        set(allowed "decks/|core/")
    elseif(source MATCHES "^platform/")
        set(allowed "platform/|core/")
    elseif(source MATCHES "^update/")
        set(allowed "update/|core/")
    elseif(source MATCHES "^flash/")
        set(allowed "flash/|learning/|core/|platform/timer\\.h")
    elseif(source MATCHES "^speech/")
        set(allowed "speech/|core/|platform/speaker\\.h")
    elseif(source MATCHES "^(gui/[^/]+/)")
        set(allowed "${CMAKE_MATCH_1}|${gui_may}")
    elseif(source MATCHES "^(features/[^/]+/)")
        set(allowed "${CMAKE_MATCH_1}|${features_may}")
    else()
        list(APPEND failures "${source}: a file outside the layers")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
        if(NOT included MATCHES "^(${allowed})")
            list(APPEND failures "${source}: ${line}")
        endif()
    endforeach()
endforeach()
if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "Includes that cross the layers:\n  ${shown}")
endif()
