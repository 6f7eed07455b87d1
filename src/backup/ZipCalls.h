#pragma once

#include <zip.h>

// The calls of the zip library, loaded at the first copy of the register or
// the first look into one (LateLibrary), not at start.
struct ZipCalls
{
    decltype(&::zip_open) zip_open;
    decltype(&::zip_close) zip_close;
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_get_error) zip_get_error;
    decltype(&::zip_strerror) zip_strerror;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code;
    decltype(&::zip_error_code_system) zip_error_code_system;
    decltype(&::zip_error_fini) zip_error_fini;
    decltype(&::zip_fopen) zip_fopen;
    decltype(&::zip_fread) zip_fread;
    decltype(&::zip_fclose) zip_fclose;
    decltype(&::zip_name_locate) zip_name_locate;
    decltype(&::zip_file_add) zip_file_add;
    decltype(&::zip_source_file) zip_source_file;
    decltype(&::zip_source_buffer) zip_source_buffer;
    decltype(&::zip_source_free) zip_source_free;
};

// Fails with std::runtime_error when the library cannot be loaded.
const ZipCalls& ZipLibrary();
