# Compiler settings, and the functions that every folder builds with.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Records of byte-wise fields are laid over raw memory throughout, which strict aliasing would forbid.
add_compile_options(-Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers -fno-strict-aliasing)
include_directories(${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)

# Programs lie at a fixed low address, so that their code and static data have 32-bit addresses.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)

if(KORVA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Sets `variable` to the sources in and below the folders.
function(korva_sources variable)
    list(TRANSFORM ARGN APPEND /*.cpp OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# What runs on the controller is loaded by its kernel, and throws nothing.
function(korva_controller_code target)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-semantic-interposition)
endfunction()

# One folder of the module, as a library of the same name.
function(korva_layer name)
    korva_sources(sources ${PROJECT_SOURCE_DIR}/${name})
    add_library(${name} STATIC ${sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    korva_controller_code(${name})
endfunction()

# An application module NAME.out, linked for a low address of its own. The board resolves its calls on loading it.
function(korva_application_module name address)
    add_library(${name} MODULE ${ARGN})
    korva_controller_code(${name})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX .out)
    target_link_options(${name} PRIVATE -Wl,-Ttext-segment=${address} -Wl,-Bsymbolic)
endfunction()
