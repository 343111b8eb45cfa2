# The icon sizes of one kind (png, ico, ...) from res/icon-sizes, the one
# list that res/make-icons.sh and the checks read too.
function(tallywick_icon_sizes kind out)
    file(STRINGS "${PROJECT_SOURCE_DIR}/res/icon-sizes" line
        REGEX "^${kind} ")
    string(REGEX REPLACE "^${kind} +" "" line "${line}")
    separate_arguments(sizes UNIX_COMMAND "${line}")
    if(NOT sizes)
        message(FATAL_ERROR "res/icon-sizes lists no ${kind} sizes")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/res/icon-sizes")
    set(${out} ${sizes} PARENT_SCOPE)
endfunction()
