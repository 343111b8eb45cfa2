# Installs the program with its desktop entry, metadata, icons and manual
# page. The Debian package (debian/) is made from this install; debhelper
# adds the copyright file and the changelog, strips the program, compresses
# the documents and stamps the times.
include(GNUInstallDirs)

tallywick_icon_sizes(png TALLYWICK_ICON_SIZES)

# Directories are created 0755 whatever the umask of the one installing.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# Only the program and its data are installed: no tests, no static libraries.
set(_component tallywick)
install(TARGETS tallywick
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${_component}
    BUNDLE DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${_component})

# The Windows installer (data/windows/tallywick.nsi, made by
# scripts/release.sh) takes the release's facts from here; its copyright
# line is the About box's.
if(WIN32)
    string(REGEX REPLACE "\\\\n.*" "" TALLYWICK_COPYRIGHT "${AboutClosingLines}")
    # The Start-menu shortcut's description is the summary that the
    # software centres show.
    set(_metainfo "${PROJECT_SOURCE_DIR}/data/${TALLYWICK_APP_ID}.metainfo.xml.in")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_metainfo}")
    file(STRINGS "${_metainfo}" TALLYWICK_SUMMARY REGEX "<summary>")
    string(REGEX REPLACE ".*<summary>(.*)</summary>.*" "\\1"
        TALLYWICK_SUMMARY "${TALLYWICK_SUMMARY}")
    configure_file("${PROJECT_SOURCE_DIR}/data/windows/release.nsh.in"
        "${PROJECT_BINARY_DIR}/release.nsh" @ONLY)
endif()

# The rest is the desktop integration (freedesktop.org); other systems get
# the program alone from this file.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

# Addresses go into XML as text, so escape what XML reserves.
function(tallywick_xml_escape text out_var)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
tallywick_xml_escape("${TALLYWICK_VENDOR}" TALLYWICK_XML_VENDOR)
tallywick_xml_escape("${WebsiteAddress}" TALLYWICK_XML_WEBSITE)
tallywick_xml_escape("${DonationAddress}" TALLYWICK_XML_DONATION)
# Software centres need the screenshot at an https address; the README's
# docs/screenshot.png is published there on the vendor's site.
tallywick_xml_escape("${WebsiteAddress}tallywick/screenshot.png"
                     TALLYWICK_XML_SCREENSHOT)

set(_data "${PROJECT_SOURCE_DIR}/data")
set(_out "${PROJECT_BINARY_DIR}/data")
configure_file("${_data}/${TALLYWICK_APP_ID}.metainfo.xml.in"
    "${_out}/${TALLYWICK_APP_ID}.metainfo.xml" @ONLY)
configure_file("${_data}/tallywick.1.in" "${_out}/tallywick.1" @ONLY)

install(FILES "${_data}/${TALLYWICK_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications"
    COMPONENT ${_component})
install(FILES "${_out}/${TALLYWICK_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo"
    COMPONENT ${_component})
foreach(_size IN LISTS TALLYWICK_ICON_SIZES)
    install(FILES "${PROJECT_SOURCE_DIR}/res/icons/tallywick-${_size}.png"
        DESTINATION
            "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${_size}x${_size}/apps"
        RENAME "${TALLYWICK_APP_ID}.png"
        COMPONENT ${_component})
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/res/tallywick.svg"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps"
    RENAME "${TALLYWICK_APP_ID}.svg"
    COMPONENT ${_component})
install(FILES "${_out}/tallywick.1"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
    COMPONENT ${_component})
