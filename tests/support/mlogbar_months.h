#pragma once
// The month labels under mlogbar's columns, January to December, spelt as
// the program spells them ("Jly" for July).
namespace mlogtest {

inline const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jly", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace mlogtest
