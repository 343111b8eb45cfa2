# Hardening flags (TALLYWICK_HARDENING) for every target defined after this
# file is included: the program and the libraries linked into it.

if(TALLYWICK_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    # glibc warns about _FORTIFY_SOURCE without optimisation, which -Werror
    # turns into an error, so Debug builds go without it.
    add_compile_definitions(
        "$<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>")
    add_compile_options(-fstack-protector-strong)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
