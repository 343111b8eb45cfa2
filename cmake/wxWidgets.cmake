# Gives two INTERFACE targets, tallywick::wx_base and tallywick::wx_core,
# whatever form the installed wxWidgets comes in. wx's include directories
# are SYSTEM so the strict warning set applies to our code only.

# A wxWidgets built with its own CMake (the Windows cross build) installs a
# package with imported targets; prefer it when present.
find_package(wxWidgets 3.2 CONFIG QUIET COMPONENTS core base)

if(TARGET wx::core AND TARGET wx::base)
    add_library(tallywick_wx_base INTERFACE)
    target_link_libraries(tallywick_wx_base INTERFACE wx::base)
    # wx's inline code names its headers (__FILE__): keep where this machine
    # installed them out of the program.
    get_filename_component(_wx_prefix "${wxWidgets_DIR}/../../.." ABSOLUTE)
    target_compile_options(tallywick_wx_base INTERFACE
        "-ffile-prefix-map=${_wx_prefix}/=wx/")
    add_library(tallywick_wx_core INTERFACE)
    target_link_libraries(tallywick_wx_core INTERFACE wx::core wx::base)
else()
    # Debian ships wx-config only; CMake 3.25's module gives variables, no
    # target. Each call overwrites the variables, so wrap them at once.
    function(tallywick_wrap_wx target)
        find_package(wxWidgets 3.2 REQUIRED MODULE COMPONENTS ${ARGN})
        add_library(${target} INTERFACE)
        target_include_directories(${target} SYSTEM
                                   INTERFACE ${wxWidgets_INCLUDE_DIRS})
        target_compile_definitions(${target}
                                   INTERFACE ${wxWidgets_DEFINITIONS})
        separate_arguments(_wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
        target_compile_options(${target} INTERFACE ${_wx_flags})
        target_link_libraries(${target} INTERFACE ${wxWidgets_LIBRARIES})
    endfunction()
    tallywick_wrap_wx(tallywick_wx_base base)
    tallywick_wrap_wx(tallywick_wx_core core base)
endif()

add_library(tallywick::wx_base ALIAS tallywick_wx_base)
add_library(tallywick::wx_core ALIAS tallywick_wx_core)

# The port of that wxWidgets, TALLYWICK_WX_PORT: gtk3 (wxGTK with GTK 3) or
# msw, the two the program is built and tested for. It picks the frame's
# platform source (src/frame), and GTK is linked for gtk3 alone.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)
function(tallywick_wx_defines macro result)
    cmake_push_check_state(RESET)
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    if(TARGET wx::core)
        # A test project takes imported targets, not their aliases.
        get_target_property(_wx_core wx::core ALIASED_TARGET)
        if(NOT _wx_core)
            set(_wx_core wx::core)
        endif()
        set(CMAKE_REQUIRED_LIBRARIES ${_wx_core})
    else()
        get_target_property(CMAKE_REQUIRED_INCLUDES
            tallywick_wx_core INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(CMAKE_REQUIRED_DEFINITIONS
            tallywick_wx_core INTERFACE_COMPILE_DEFINITIONS)
        list(TRANSFORM CMAKE_REQUIRED_DEFINITIONS PREPEND -D)
        get_target_property(_options
            tallywick_wx_core INTERFACE_COMPILE_OPTIONS)
        if(_options)
            list(JOIN _options " " CMAKE_REQUIRED_FLAGS)
        endif()
    endif()
    check_cxx_source_compiles("#include <wx/defs.h>
#ifndef ${macro}
#error not ${macro}
#endif
int tallywick_port() { return 0; }" ${result})
    cmake_pop_check_state()
endfunction()
tallywick_wx_defines(__WXGTK3__ TALLYWICK_WX_IS_GTK3)
tallywick_wx_defines(__WXMSW__ TALLYWICK_WX_IS_MSW)
if(TALLYWICK_WX_IS_GTK3)
    set(TALLYWICK_WX_PORT gtk3)
elseif(TALLYWICK_WX_IS_MSW)
    set(TALLYWICK_WX_PORT msw)
else()
    message(FATAL_ERROR "The wxWidgets found is neither wxGTK with GTK 3 nor "
        "wxMSW, the two ports Tallywick is built for. Install wxGTK 3 "
        "(libwxgtk3.2-dev) or point wxWidgets_CONFIG_EXECUTABLE or "
        "wxWidgets_DIR at a wxGTK 3 or wxMSW build.")
endif()
message(STATUS "wxWidgets port: ${TALLYWICK_WX_PORT}")
