#pragma once
// Configuration: one settings file, then environment variables over it. The defaults
// point at the local reference server.
#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/stores/user_folders.h"

namespace zenvor {

struct Settings {
    // Main server base address (scheme and host, no trailing slash): sign-in, QR lookup, upload.
    std::string mainUrl = "http://127.0.0.1:8080";
    // Report server base address: catalogue document, rankings, earlier results.
    std::string reportUrl = "http://127.0.0.1:8080";
    // Score server base address: the score calculator.
    std::string scoreUrl = "http://127.0.0.1:8080";
    // Student sign-in server base address: the test timer's sign-in.
    std::string studentUrl = "http://127.0.0.1:8080";
    // Institution code sent to the sign-in pages (five decimal digits).
    std::string institutionCode = "12345";
    // Application key sent to the sign-in page.
    std::string appKey = "com.zenvor.vendramoli";
    // The publisher's web site, opened in the system browser from the book menu.
    std::string website = "http://127.0.0.1:8080/";
    // Address that exports the device's results as an Excel list.
    std::string excelExportUrl = "http://127.0.0.1:8080/export/results.xlsx";
    // Address that exports the device's results as a PDF list.
    std::string pdfExportUrl = "http://127.0.0.1:8080/export/results.pdf";
    // Camera source: a device number, a video file, an image file or a folder of images.
    std::string camera = "0";
    // Longest wait for an HTTP connection to be set up, in milliseconds.
    long httpConnectTimeoutMs = 5000;
    // Longest time a whole HTTP request may take, in milliseconds.
    long httpTimeoutMs = 15000;
    // Largest HTTP reply body accepted, after decompression, in bytes; room for a
    // catalogue document of tens of thousands of tests.
    long httpMaxReplyBytes = 16 * 1024 * 1024;
    // Refuse a sheet whose reading looks doubtful instead of grading it.
    bool misreadGuard = true;
    // Scanning screen: take a reading once N frames within M read the same code,
    // answers and number, written "N/M"; "1/1" takes the first frame that reads.
    std::string frameAgreement = "2/10";
};

// $ZENVOR_SETTINGS, else <configuration folder>/settings.json.
std::filesystem::path settingsPath(const EnvLookup& env);

// Reads the settings file (missing file: defaults), then applies the environment:
// ZENVOR_MAIN_URL, ZENVOR_REPORT_URL, ZENVOR_SCORE_URL, ZENVOR_STUDENT_URL,
// ZENVOR_INSTITUTION, ZENVOR_APP_KEY, ZENVOR_WEBSITE, ZENVOR_EXCEL_EXPORT_URL,
// ZENVOR_PDF_EXPORT_URL, ZENVOR_CAMERA, ZENVOR_HTTP_CONNECT_TIMEOUT_MS,
// ZENVOR_HTTP_TIMEOUT_MS, ZENVOR_HTTP_MAX_REPLY_BYTES, ZENVOR_MISREAD_GUARD ("1"/"0",
// "true"/"false"), ZENVOR_FRAME_AGREEMENT ("N/M").
// Bad values (unreadable file, wrong type, not a number) are logged and ignored.
Settings loadSettings(const EnvLookup& env, Log& log);

// The same from a given file, for tools that take a --settings option.
Settings loadSettings(const std::filesystem::path& file, const EnvLookup& env, Log& log);

}  // namespace zenvor
