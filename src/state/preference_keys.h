#pragma once
// The keys of the stored preferences that outlive a run.
#include <string_view>

namespace zenvor::prefkey {

inline constexpr std::string_view uid = "uid";            // device identifier, or the timer sign-in's user id
inline constexpr std::string_view ID4 = "ID4";            // first device identifier of this installation
inline constexpr std::string_view il = "il";              // chosen province's il_no
inline constexpr std::string_view ilce = "ilce";          // chosen district's ilce_no
inline constexpr std::string_view token = "token";        // sign-in token (credential storage)
inline constexpr std::string_view remember = "remember";  // "1" when the user stays signed in
inline constexpr std::string_view location = "location";  // start page path given at sign-in
inline constexpr std::string_view fcmToken = "fcmToken";  // push-messaging registration token
inline constexpr std::string_view username = "username";  // user name, when remember is "1"
inline constexpr std::string_view password = "password";  // password (credential storage)
inline constexpr std::string_view tur = "tur";            // "ogrenci" after the timer screen's sign-in

}  // namespace zenvor::prefkey
