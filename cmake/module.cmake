# The module korva_ae.out. Its payload comes from outside, so tools/make-installer does the last link; the build
# leaves it the command, and runs it once on the sample release.

enable_language(ASM)
set(payload ${PROJECT_SOURCE_DIR}/installer/payload.S)

# For programs that link the installer's code without being installers.
add_library(empty_payload STATIC ${payload})
target_link_libraries(installer PRIVATE empty_payload)

if(CMAKE_CROSSCOMPILING)
    # For the controller: one relocatable object, whose undefined symbols its kernel resolves on loading it.
    add_executable(korva_ae ${payload})
    set_target_properties(korva_ae PROPERTIES SUFFIX .o LINKER_LANGUAGE CXX)
    list(JOIN KORVA_LAYERS "," layers)
    target_link_libraries(korva_ae PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layers}>")
    target_link_options(korva_ae PRIVATE -r -nostdlib)
    add_test(NAME Module.NeedsOnlyThePlatformSeam
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-seam ${CMAKE_NM} $<TARGET_FILE:korva_ae>)
    return()
endif()

set(link ${CMAKE_CXX_COMPILER} -shared -Wl,-Ttext-segment=0x54000000 -Wl,-Bsymbolic -DWITH_PAYLOAD ${payload})
# Other modules call routines that nothing in this one does.
list(APPEND link -Wl,--whole-archive)
foreach(layer IN LISTS KORVA_LAYERS)
    list(APPEND link $<TARGET_FILE:${layer}>)
endforeach()
list(APPEND link -Wl,--no-whole-archive -llz4 -lz)
if(KORVA_SANITIZE)
    list(APPEND link -fsanitize=address,undefined)
endif()
list(JOIN link "\n" link)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/module-link.txt CONTENT "${link}\n")

set(release ${PROJECT_BINARY_DIR}/release)
set(images ${release}/vxWorks ${release}/appl.out ${release}/hsp.tar)
add_custom_command(OUTPUT ${images}
    COMMAND ${PROJECT_SOURCE_DIR}/examples/make-release ${release}
    DEPENDS ${PROJECT_SOURCE_DIR}/examples/make-release
    COMMENT "Making the sample release")

file(GLOB packer CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-installer ${PROJECT_SOURCE_DIR}/tools/installer/*.py)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/korva_ae.out
    COMMAND ${PROJECT_SOURCE_DIR}/tools/make-installer --build ${PROJECT_BINARY_DIR} -o korva_ae.out
            --kernel ${release}/vxWorks --application ${release}/appl.out --package ${release}/hsp.tar
    DEPENDS ${KORVA_LAYERS} ${payload} ${packer} ${images} ${PROJECT_BINARY_DIR}/module-link.txt firmware-version
    COMMENT "Packing korva_ae.out")
add_custom_target(module ALL DEPENDS ${PROJECT_BINARY_DIR}/korva_ae.out)
