#pragma once
// mydata: the state all screens share. Screens read and write its fields directly;
// it lives for the whole process and is never saved (what must outlive a run goes
// to the stored preferences). Main thread only, no locks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/records.h"
#include "state/settings.h"

namespace zenvor {

struct MyData {
    // Server addresses and sign-in.
    std::string mainUrl;      // main server base address (a setting)
    std::string locationUrl;  // after sign-in, the user's start page; mainUrl until then
    std::string runner = "0"; // address the web screen loads the next time it opens
    std::string auto_login = "/controller/action_login_token.php?action=token_login&token=";
    std::string loginUrl;     // sign-in page path, joined once by ResetMyData
    std::string apiUrl = "/controller/soru_havuzu/api.php";
    std::string fcmApiUrl = "/controller/fcm/api.php";
    std::string kurumkodu;    // institution code (a setting)
    std::string app_key = "com.zenvor.vendramoli";
    std::int32_t login_ok = 0;          // 1 once signed in with the stored token this run
    bool uygulama_ici_gezinti = false;  // the user has signed in during this run

    // Scanning.
    std::string qr;         // text of the last QR code read from a book
    zenvor_test ftest;      // the test graded on the scanning screen
    std::string fivepoint;  // form-type code last read from a sheet

    // Catalogue choice: class -> book -> unit -> test.
    std::vector<std::string> siniflar;
    std::vector<std::string> kitaplar;
    std::vector<std::string> uniteler;
    std::vector<Test> testler;
    std::string secilenSinif;
    std::string secilenKitap;
    std::string secilenUnite;
    std::string secilenTestNo;
    std::optional<Test> test;  // the catalogue test being answered, reviewed or charted; none at first

    // Place of the user (il/ilce are the chosen numbers; iller/ilceler the picker lists).
    std::string il = "0";
    std::string ilce = "0";
    std::vector<zenvor::il> iller;
    std::vector<zenvor::ilce> ilceler;

    // On-screen answer sheet and results.
    std::vector<std::string> ogrDersCevaplar;  // "A".."E" or " " per question
    std::int32_t dogru = 0;
    std::int32_t yanlis = 0;
    std::int32_t bos = 0;
    std::string net = "0";              // net of the last grading, two decimals
    SiralamaClass siralamaVeri;         // ranking figures of the last result
    std::vector<rapor> sonuclar;        // rows of the report list
    std::optional<rapor> secilenSonuc;  // row chosen in the report list; none at first

    // Device, mode and navigation.
    std::string uid = "0";     // device identifier
    bool Ogrenci = true;       // student mode (true) or teacher mode (false)
    bool ilkGuncelle = true;   // the home screen's first catalogue update is still to come
    bool guncellendi = false;  // a catalogue update has been started this run

    // Sound settings for the settings screen; not saved.
    bool VoiceActive = true;
    bool BipActive = false;  // beep (true) or speech (false)
    float Volume = 0.7f;
};

// The one process-wide instance.
MyData& mydata();

// Puts every field back to its initial value, taking the addresses, institution code
// and application key from the settings, and joins loginUrl from them.
void ResetMyData(const Settings& settings);

}  // namespace zenvor
