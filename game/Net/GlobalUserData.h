#pragma once
// GlobalUserData: the one record of the signed-in user, shared by the hall, the payment code
// and both game tables. Created zeroed on first use; lives until the process ends.
// Main thread only.

#include <cstdint>
#include <string>

class GlobalUserData {
  public:
    static GlobalUserData* Instance();

    GlobalUserData(const GlobalUserData&) = delete;
    GlobalUserData& operator=(const GlobalUserData&) = delete;

    std::uint32_t m_dwStatus = 0;  // the user's status in the current room
    std::int64_t m_lScore = 0;     // in-game currency
    std::uint32_t m_dwFaceID = 0;  // avatar number
    std::uint32_t m_dwUserID = 0;
    std::string m_strAccount;      // UTF-8
    std::string m_strUserID;       // the user id as received in text form
    std::string m_strPassword;     // as typed; kept for this run's logons, never written out
    std::string m_strNewPassword;  // while a password change is in progress
    std::string m_strNickname;     // UTF-8
    std::string m_strPhone;        // the bound mobile number, UTF-8; empty when none

  private:
    GlobalUserData() = default;
};
