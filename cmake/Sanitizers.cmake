# Sanitizer and fuzzing builds (TALLYWICK_SANITIZE, TALLYWICK_FUZZ). Each
# belongs in a build directory of its own: the flags apply to every target
# configured after this file is included.

if(TALLYWICK_SANITIZE OR TALLYWICK_FUZZ)
    # No recovery: undefined behaviour stops the run like a memory error does,
    # so a test or a fuzzing run cannot pass over one.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # The run-time options, compiled into every program rather than set in
    # each environment that runs one.
    add_library(tallywick_sanitizer_options OBJECT
        ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cpp)
    link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:tallywick_sanitizer_options>")
endif()

if(TALLYWICK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TALLYWICK_FUZZ needs clang (CXX=clang++), got "
                            "${CMAKE_CXX_COMPILER_ID}")
    endif()
    # Coverage for the fuzzer in all our code; the fuzzer targets add the
    # libFuzzer runtime and main themselves.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
