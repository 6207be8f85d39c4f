# Warnings and floating-point rules. The audio path is specified to the last
# bit, so nothing may reorder or fuse floating-point arithmetic: no
# -ffast-math, and no FMA contraction (a build for a CPU with FMA gives the
# same bits as one without).

if(MSVC)
    set(KESMO_WARNING_FLAGS /W4)
    set(KESMO_FLOAT_FLAGS /fp:precise)
else()
    set(KESMO_WARNING_FLAGS
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wunused
        -Wdouble-promotion -Wformat=2 -Wzero-as-null-pointer-constant)
    set(KESMO_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)
endif()

add_compile_options(${KESMO_FLOAT_FLAGS})

# Sanitizers apply to everything, JUCE included, so that its threads and
# atomics are instrumented alongside the project's own code.
if(KESMO_SANITIZERS)
    add_compile_options(-fsanitize=${KESMO_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${KESMO_SANITIZERS})
endif()

# The fuzzers steer by the coverage of all the code they drive; only their own
# targets link libFuzzer's main.
if(KESMO_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()

# Adds the project's own sources to a target that also compiles JUCE's
# sources, giving only the project's files the warning set.
function(kesmo_add_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${KESMO_WARNING_FLAGS}")
endfunction()
