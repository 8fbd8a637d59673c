// Test helper: a race-events table that records what the simulation asks
// of the flow (head-up messages, awards, the race's end, knock-out notices)
// instead of doing it; the camera, view and loading calls go on to the
// table it replaced. The table it replaced comes back at the end of scope.
#ifndef RACE_RACE_EVENTS_TEST_SUPPORT_H
#define RACE_RACE_EVENTS_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "race/race_events.h"

struct tRecorded_race_event {
    std::string name;  // "headup", "big_headup", "credits", "spend", "time", "race_over", "knock_out"
    int value;         // the kind, image, amount, outcome or opponent index
    std::string text;  // a head-up message's text
};

class RecordedRaceEvents {
  public:
    RecordedRaceEvents() : saved_(gRace_events) {
        Current() = this;
        tRace_events events = gRace_events;
        events.show_headup_message = [](int kind, int, int, int, const char* text) {
            Note("headup", kind, text);
            return 0;
        };
        events.show_big_headup_message = [](int n) { Note("big_headup", n); };
        events.award_credits = [](int amount) { Note("credits", amount); };
        events.spend_credits = [](int amount) {
            Note("spend", amount);
            return 0;
        };
        events.award_time = [](int seconds) { Note("time", seconds); };
        events.declare_race_over = [](int outcome) {
            Note("race_over", outcome);
            return 0;
        };
        events.queue_knock_out_notice = [](int index) { Note("knock_out", index); };
        gRace_events = events;
    }
    ~RecordedRaceEvents() {
        gRace_events = saved_;
        Current() = nullptr;
    }
    RecordedRaceEvents(const RecordedRaceEvents&) = delete;
    RecordedRaceEvents& operator=(const RecordedRaceEvents&) = delete;

    const std::vector<tRecorded_race_event>& All() const { return events_; }
    // The values of the events of one name, in order.
    std::vector<int> Values(const char* name) const {
        std::vector<int> values;
        for (const tRecorded_race_event& e : events_) {
            if (e.name == name) {
                values.push_back(e.value);
            }
        }
        return values;
    }
    // The texts of the head-up messages of one kind, in order.
    std::vector<std::string> Headups(int kind) const {
        std::vector<std::string> texts;
        for (const tRecorded_race_event& e : events_) {
            if (e.name == "headup" && e.value == kind) {
                texts.push_back(e.text);
            }
        }
        return texts;
    }
    void Clear() { events_.clear(); }

  private:
    static RecordedRaceEvents*& Current() {
        static RecordedRaceEvents* current = nullptr;
        return current;
    }
    static void Note(const char* name, int value, const char* text = "") {
        Current()->events_.push_back({name, value, text != nullptr ? text : ""});
    }
    tRace_events saved_;
    std::vector<tRecorded_race_event> events_;
};

#endif
