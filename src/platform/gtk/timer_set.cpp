/*
 * Keeps one repeating GLib timeout per timer id and passes each tick's id to the callback given at
 * construction; sources_ maps ids to GLib source ids so Kill and the destructor can remove them.
 */
#include "platform/gtk/timer_set.h"

#include <glib.h>

namespace platform::gtk {

TimerSet::~TimerSet() {
  for (const auto& [id, source] : sources_) g_source_remove(source);
}

void TimerSet::Set(int timer_id, int period_ms) {
  Kill(timer_id);
  sources_[timer_id] = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(period_ms), OnTick,
                                          new Context{this, timer_id},
                                          [](gpointer data) { delete static_cast<Context*>(data); });
}

void TimerSet::Kill(int timer_id) {
  const auto it = sources_.find(timer_id);
  if (it == sources_.end()) return;
  g_source_remove(it->second);
  sources_.erase(it);
}

int TimerSet::OnTick(void* data) {
  const auto* context = static_cast<Context*>(data);
  context->timers->on_tick_(context->timer_id);
  // Ticks go on until Kill, a new Set of the same id, or the destructor removes the source.
  return G_SOURCE_CONTINUE;
}

}  // namespace platform::gtk
