# JUCE 8 and the VST2 interface headers.
#
# By default JUCE comes from Debian's own source package, fetched into
# third_party/ by scripts/fetch-deps.sh; KESMO_JUCE_DIR may point at any other
# JUCE 8 tree instead (for example on Windows, where an AAX SDK can be given).

set(_kesmo_third_party "${CMAKE_CURRENT_SOURCE_DIR}/third_party")

if(KESMO_JUCE_DIR)
    set(_kesmo_juce_dir "${KESMO_JUCE_DIR}")
else()
    set(_kesmo_juce_dir "${_kesmo_third_party}/juce")
    if(NOT EXISTS "${_kesmo_juce_dir}/CMakeLists.txt" AND CMAKE_HOST_UNIX)
        message(STATUS "Fetching JUCE 8 and the VST2 headers with scripts/fetch-deps.sh")
        execute_process(COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/fetch-deps.sh" RESULT_VARIABLE _kesmo_fetch_result)
        if(NOT _kesmo_fetch_result EQUAL 0)
            message(FATAL_ERROR "scripts/fetch-deps.sh failed; see its message above")
        endif()
    endif()
endif()

if(NOT EXISTS "${_kesmo_juce_dir}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE tree at ${_kesmo_juce_dir}: run scripts/fetch-deps.sh or set KESMO_JUCE_DIR")
endif()

file(STRINGS "${_kesmo_juce_dir}/CMakeLists.txt" _kesmo_juce_project REGEX "^project\\(JUCE VERSION")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" _kesmo_juce_version "${_kesmo_juce_project}")
if(_kesmo_juce_version VERSION_LESS 8 OR _kesmo_juce_version VERSION_GREATER_EQUAL 9)
    message(FATAL_ERROR "Kesmo needs JUCE 8, found '${_kesmo_juce_version}' at ${_kesmo_juce_dir}")
endif()

# JUCE's CMake looks for webkit2gtk and gtk on Linux whenever it is added, for
# the web view, and reports them missing. Kesmo builds without the web view
# (NEEDS_WEB_BROWSER FALSE, JUCE_WEB_BROWSER=0), so an empty stand-in for the
# target JUCE would fill from that search keeps it from searching at all.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT TARGET juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS)
    add_library(pkgconfig_JUCE_BROWSER_LINUX_DEPS INTERFACE)
    add_library(juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS ALIAS pkgconfig_JUCE_BROWSER_LINUX_DEPS)
endif()

add_subdirectory("${_kesmo_juce_dir}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# The plug-in SDKs that JUCE compiles into its format wrappers and hosts carry
# warnings meant for their own authors (the VST3 SDK's four-character tags, the
# VST2 headers' notes on what they have not yet documented). Every target sees
# their headers as system headers, so a build speaks only of the project's code.
function(_kesmo_treat_as_system_headers target)
    get_target_property(_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${_dirs})
endfunction()

_kesmo_treat_as_system_headers(juce_vst3_headers)

# The VST2 wrapper (and the tests' VST2 host) include pluginterfaces/vst2.x/;
# Debian's free fst headers provide that interface. Their speakers[] member is
# a flexible array, but JUCE's VST2 host allocates for the original eight
# entries and writes them, so the shim declares the fixed size (same layout).
if(KESMO_VST2_HEADERS_DIR)
    set(_kesmo_fst_dir "${KESMO_VST2_HEADERS_DIR}")
else()
    set(_kesmo_fst_dir "${_kesmo_third_party}/fst")
endif()

set(KESMO_VST2_AVAILABLE OFF)
if(EXISTS "${_kesmo_fst_dir}/pluginterfaces/fst/fst.h")
    set(_kesmo_vst2_shim "${CMAKE_BINARY_DIR}/vst2-shim")
    file(MAKE_DIRECTORY "${_kesmo_vst2_shim}/pluginterfaces/vst2.x")
    foreach(_header IN ITEMS aeffect.h aeffectx.h fst.h)
        file(READ "${_kesmo_fst_dir}/pluginterfaces/fst/${_header}" _content)
        string(REPLACE "speakers[]" "speakers[8]" _content "${_content}")
        file(WRITE "${_kesmo_vst2_shim}/pluginterfaces/vst2.x/${_header}.tmp" "${_content}")
        configure_file("${_kesmo_vst2_shim}/pluginterfaces/vst2.x/${_header}.tmp"
                       "${_kesmo_vst2_shim}/pluginterfaces/vst2.x/${_header}" COPYONLY)
    endforeach()
    juce_set_vst2_sdk_path("${_kesmo_vst2_shim}")
    _kesmo_treat_as_system_headers(juce_vst2_sdk)
    # The free headers mark each constant whose value they have not established
    # as deprecated; JUCE's VST2 wrapper names several of them, and each use
    # would warn in JUCE's own source, where system headers do not reach.
    set_property(TARGET juce_vst2_sdk APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS FST_DONT_DEPRECATE_UNKNOWN)
    set(KESMO_VST2_AVAILABLE ON)
else()
    message(WARNING "No VST2 interface headers at ${_kesmo_fst_dir}: the VST2 module is not built")
endif()

if(KESMO_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${KESMO_AAX_SDK_PATH}")
endif()

# JUCE's headers are not the project's to fix: the project's own sources see
# them as system headers, so the warning set speaks only of the project's code.
if(NOT MSVC)
    list(APPEND KESMO_WARNING_FLAGS -isystem "${_kesmo_juce_dir}/modules")
endif()
