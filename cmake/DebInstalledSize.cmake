# Run by CPack after it has made the .deb (CPACK_POST_BUILD_SCRIPTS).
#
# CPack's Installed-Size adds up the sizes that the staged directories have
# on the disk they were staged on: 4 KiB each on ext4, a few bytes on tmpfs.
# So one commit built in two folders gave two different packages. This sets
# the field as dpkg-gencontrol counts it, which no file system changes: each
# file rounded up to a KiB, and 1 KiB for each directory or link. dpkg-deb
# then makes the package again from the same tree; it orders the archives'
# members and clamps their times to SOURCE_DATE_EPOCH.
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT _deb MATCHES "\\.deb$")
        continue()
    endif()
    set(_tree "${CPACK_TOPLEVEL_DIRECTORY}/installed-size")
    file(REMOVE_RECURSE "${_tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${_deb}" "${_tree}"
        COMMAND_ERROR_IS_FATAL ANY)

    file(GLOB_RECURSE _entries LIST_DIRECTORIES true RELATIVE "${_tree}"
        "${_tree}/*")
    set(_kib 0)
    foreach(_entry IN LISTS _entries)
        if(_entry MATCHES "^DEBIAN(/|$)")
            continue()
        endif()
        set(_path "${_tree}/${_entry}")
        if(IS_DIRECTORY "${_path}" OR IS_SYMLINK "${_path}")
            math(EXPR _kib "${_kib} + 1")
        else()
            file(SIZE "${_path}" _bytes)
            math(EXPR _kib "${_kib} + (${_bytes} + 1023) / 1024")
        endif()
    endforeach()

    set(_control "${_tree}/DEBIAN/control")
    file(READ "${_control}" _text)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${_kib}\n"
        _text "${_text}")
    file(WRITE "${_control}" "${_text}")
    execute_process(
        COMMAND dpkg-deb --root-owner-group -Zgzip --build "${_tree}" "${_deb}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${_tree}")
endforeach()
