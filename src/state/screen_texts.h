#pragma once
// Lines every screen says alike, so one situation reads the same everywhere.
#include <string>

namespace zenvor::texts {

// A camera screen whose camera would not open (none attached, or the chosen file or
// folder is not there).
inline constexpr const char* kNoCamera = "Kamera açılamadı. Bir kamera bağlayıp bu ekranı yeniden açın.";

// A catalogue list with nothing in it.
inline constexpr const char* kEmptyList =
    "Bu listede bir şey yok. Yan menüden kataloğu güncelleyin ya da Geri ile başka bir seçim yapın.";
// The answer sheet opened without a test chosen (or one the catalogue lacks).
inline constexpr const char* kNoTestChosen =
    "Önce bir test seçin: ana sayfada Optik Form'dan sınıf, kitap, ünite ve test seçin.";
// Charts or scores asked for before any result was graded.
inline constexpr const char* kNoResultYet =
    "Henüz değerlendirilmiş bir sonuç yok. Önce bir testi cevaplayıp Hesapla'ya dokunun.";
// The report list came back empty.
inline constexpr const char* kNoResults =
    "Henüz sonucunuz yok. Bir optik formu okutup Sonucu Gönder'e dokunun.";
// Results kept in the outbox until the server has them; the count follows.
inline constexpr const char* kWaitingUploads = "Gönderilmeyi bekleyen sonuç: ";
inline std::string WaitingUploads(int count) { return kWaitingUploads + std::to_string(count); }
// Under a failed send's message when the result is kept for a later send.
inline constexpr const char* kKeptForLater = "Sonuç saklandı; bağlantı gelince kendiliğinden gönderilecek.";

// A result the server refused for a lasting reason, given up after a few tries: the
// report list names it, with the server's reason, and offers to send it again or delete it.
inline constexpr const char* kNotSent = "Gönderilemedi: ";
inline std::string MoreNotSent(int more) { return "ve gönderilemeyen " + std::to_string(more) + " sonuç daha"; }

// Under the scanning screen's camera until a sheet is read: how to hold it, and what to
// mend when five marks are seen the wrong way up.
inline constexpr const char* kHoldTheSheet = "Formu düz tutun; beş işaretin hepsi görünsün.";
inline constexpr const char* kTurnTheSheet = "Form ters duruyor; formu çevirin.";

// A sheet read on the scanning screen with no test to grade it against.
inline constexpr const char* kNoTestToGrade = "Test seçilmedi";
inline constexpr const char* kChooseTestByQr = "Puanlamak için testin QR kodunu okutun.";

}  // namespace zenvor::texts
