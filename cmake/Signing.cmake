# Development code signing.
#
# At configure time this makes (once) a development signing CA with two code-signing identities in
# <build>/signing (never committed), copies the CA certificate beside the executables as
# bin/codesigning-ca.pem (the program's default signing CA file), and writes
# <build>/generated/VoxDevSigning.h with the paths and names for tests.
#
# vox_sign_target(<target> [IDENTITY code|service]) signs the target's file after every build:
# <file>.p7s beside it, made by tools/signing/vox-sign.
include_guard(GLOBAL)

# Cached so that every folder (and vox_sign_target) sees them, wherever this file was first included.
set(VOX_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing CACHE INTERNAL "")
set(VOX_SIGNING_CODE_NAME "Voxidra Development Code Signing" CACHE INTERNAL "")
set(VOX_SIGNING_SERVICE_NAME "Voxidra Development Service Signing" CACHE INTERNAL "")

execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/signing/make-dev-ca.sh ${VOX_SIGNING_DIR}
            ${VOX_SIGNING_CODE_NAME} ${VOX_SIGNING_SERVICE_NAME}
    RESULT_VARIABLE _vox_signing_result)
if(NOT _vox_signing_result EQUAL 0)
    message(FATAL_ERROR "Could not make the development signing CA in ${VOX_SIGNING_DIR}")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
configure_file(${VOX_SIGNING_DIR}/ca.pem ${CMAKE_BINARY_DIR}/bin/codesigning-ca.pem COPYONLY)

find_program(VOX_OPENSSL_PROGRAM openssl REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/VoxDevSigning.h CONTENT [=[
#pragma once
// Written by cmake/Signing.cmake: where tests find the development signing identities.
#define VOX_DEV_SIGNING_DIR "@VOX_SIGNING_DIR@"
#define VOX_DEV_SIGNING_CA_CERT "@VOX_SIGNING_DIR@/ca.pem"
#define VOX_DEV_SIGNING_CA_KEY "@VOX_SIGNING_DIR@/ca.key"
#define VOX_DEV_SIGNING_CODE_CERT "@VOX_SIGNING_DIR@/code.pem"
#define VOX_DEV_SIGNING_CODE_KEY "@VOX_SIGNING_DIR@/code.key"
#define VOX_DEV_SIGNING_CODE_NAME "@VOX_SIGNING_CODE_NAME@"
#define VOX_DEV_SIGNING_SERVICE_CERT "@VOX_SIGNING_DIR@/service.pem"
#define VOX_DEV_SIGNING_SERVICE_KEY "@VOX_SIGNING_DIR@/service.key"
#define VOX_DEV_SIGNING_SERVICE_NAME "@VOX_SIGNING_SERVICE_NAME@"
#define VOX_BIN_DIR "@CMAKE_BINARY_DIR@/bin"
#define VOX_OPENSSL_PROGRAM "@VOX_OPENSSL_PROGRAM@"
]=] @ONLY)

# Header-only target for tests: target_link_libraries(<test> PRIVATE vox_dev_signing).
if(NOT TARGET vox_dev_signing)
    add_library(vox_dev_signing INTERFACE)
    target_include_directories(vox_dev_signing INTERFACE ${CMAKE_BINARY_DIR}/generated)
endif()

function(vox_sign_target target)
    cmake_parse_arguments(S "" "IDENTITY" "" ${ARGN})
    if(NOT S_IDENTITY)
        set(S_IDENTITY code)
    endif()
    add_dependencies(${target} vox-sign)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND $<TARGET_FILE:vox-sign> --cert ${VOX_SIGNING_DIR}/${S_IDENTITY}.pem
                --key ${VOX_SIGNING_DIR}/${S_IDENTITY}.key $<TARGET_FILE:${target}>
        COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
        VERBATIM)
endfunction()
