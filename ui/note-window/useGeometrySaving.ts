// Remembers the window's place and size for the next start: once when subscribed, then after each
// burst of moves and resizes. With the host only.
import { useEffect, type RefObject } from 'react';

import { hasNativeHost } from '../host';
import type { UnlistenFn } from '../host';
import { setLayoutEntry, type Geometry } from '../notes/bridge';
import { currentWindow, readGeometry } from './noteHostWindow';
import { GEOMETRY_SAVE_DELAY_MS } from './noteWindowRules';

export function useGeometrySaving(
  id: string,
  closing: RefObject<boolean>,
  lastGeometry: RefObject<Geometry | null>,
): void {
  useEffect(() => {
    if (!hasNativeHost()) return;
    let active = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const stops: UnlistenFn[] = [];

    const saveGeometry = async () => {
      if (closing.current) return;
      const geometry = await readGeometry();
      lastGeometry.current = geometry;
      if (!closing.current) await setLayoutEntry(id, geometry, true);
    };
    // Failures are not shown; the next move or resize tries again.
    const runSave = () => void saveGeometry().catch(() => undefined);
    const scheduleGeometrySave = () => {
      clearTimeout(timer);
      timer = setTimeout(runSave, GEOMETRY_SAVE_DELAY_MS);
    };
    const keep = (stop: UnlistenFn) => (active ? stops.push(stop) : stop());

    void (async () => {
      const win = await currentWindow();
      const subscriptions = [win.onWindowMoved(scheduleGeometrySave), win.onWindowResized(scheduleGeometrySave)];
      for (const outcome of await Promise.allSettled(subscriptions)) {
        if (outcome.status === 'fulfilled') keep(outcome.value);
      }
      if (active) runSave();
    })().catch(() => undefined);

    return () => {
      active = false;
      clearTimeout(timer);
      for (const stop of stops.splice(0)) stop();
    };
  }, [id, closing, lastGeometry]);
}
