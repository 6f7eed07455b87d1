/*
 * Resolves the libzip functions into one shared table on first use, then returns that table on
 * later calls. A failed load becomes an exception carrying the loader's own reason.
 */
#include "backup/ZipCalls.h"

#include "register/LateLibrary.h"

#include <stdexcept>

const ZipCalls& ZipLibrary()
{
    static LateLibrary library(QStringLiteral("zip"), 4);
    static ZipCalls calls;
    // Needs library and calls to be declared above it, since statics here are initialised in
    // order. One unresolved name makes the whole result false, so a partly filled table never
    // reaches a caller.
    static const bool all =
        library.resolve("zip_open", calls.zip_open) &&
        library.resolve("zip_close", calls.zip_close) &&
        library.resolve("zip_discard", calls.zip_discard) &&
        library.resolve("zip_get_error", calls.zip_get_error) &&
        library.resolve("zip_strerror", calls.zip_strerror) &&
        library.resolve("zip_error_init_with_code", calls.zip_error_init_with_code) &&
        library.resolve("zip_error_code_system", calls.zip_error_code_system) &&
        library.resolve("zip_error_fini", calls.zip_error_fini) &&
        library.resolve("zip_fopen", calls.zip_fopen) &&
        library.resolve("zip_fread", calls.zip_fread) &&
        library.resolve("zip_fclose", calls.zip_fclose) &&
        library.resolve("zip_name_locate", calls.zip_name_locate) &&
        library.resolve("zip_file_add", calls.zip_file_add) &&
        library.resolve("zip_source_file", calls.zip_source_file) &&
        library.resolve("zip_source_buffer", calls.zip_source_buffer) &&
        library.resolve("zip_source_free", calls.zip_source_free);
    // Tested on each call, not just the first, because the stored result is never computed again.
    if (!all)
        throw std::runtime_error(
            QStringLiteral("La libreria libzip per le copie di sicurezza non si carica (%1)")
                .arg(library.failure())
                .toStdString());
    return calls;
}
