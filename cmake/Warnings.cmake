# The project's warning set, applied PRIVATE to its own targets only, as
# errors with TALLYWICK_WERROR (CI's setting, from its environment).

# The flags follow the compiler, not the target system: MinGW is GCC.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(TALLYWICK_WARNINGS
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
elseif(MSVC)
    set(TALLYWICK_WARNINGS /W4 /permissive-)
endif()

function(tallywick_warnings target)
    target_compile_options(${target} PRIVATE ${TALLYWICK_WARNINGS})
    if(TALLYWICK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
