# Installs the build into a scratch prefix and checks that everything lands
# under it: the two programs, the help file where the program looks for it
# (share/limdet beside bin), the validation window's plugin (lib/limdet),
# the desktop entry and the icon.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(expected
    bin/limdet
    bin/limdet-calc
    share/limdet/AYUDA8B.HLP
    lib/limdet/limdet_validation.so
    share/applications/limdet.desktop
    share/icons/hicolor/scalable/apps/limdet.svg)
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${PREFIX}/${file}\n${output}")
    endif()
endforeach()

# Every file cmake installed lies under the prefix.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" installed)
foreach(file IN LISTS installed)
    string(FIND "${file}" "${PREFIX}/" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "installed outside the prefix ${PREFIX}: ${file}")
    endif()
endforeach()
list(LENGTH installed count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
    message(FATAL_ERROR "installed ${count} files, expected ${wanted}:\n${installed}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
