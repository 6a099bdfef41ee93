import { afterEach, describe, expect, it } from 'vitest';

import { PhysicalPosition, PhysicalSize } from './dpi';
import { installFakeBridge } from './testing/fakeBridge';
import { getAllMonitors, getCurrentMonitor, getPrimaryMonitor, type WireMonitor } from './window';

afterEach(() => {
  delete window.hostBridge;
});

const LEFT: WireMonitor = {
  name: 'DP-1',
  position: { x: -1920, y: 0 },
  size: { width: 1920, height: 1080 },
  workArea: { position: { x: -1920, y: 32 }, size: { width: 1920, height: 1048 } },
  scaleFactor: 1,
};
const LAPTOP: WireMonitor = {
  name: null,
  position: { x: 0, y: 0 },
  size: { width: 2880, height: 1800 },
  workArea: { position: { x: 0, y: 0 }, size: { width: 2880, height: 1750 } },
  scaleFactor: 2,
};

function answering(monitors: Record<string, unknown>) {
  return installFakeBridge(async (cmd) => monitors[cmd]);
}

describe('monitors', () => {
  it('builds each display from the wire form with physical positions and sizes', async () => {
    answering({ 'plugin:window|available_monitors': [LEFT, LAPTOP] });
    const monitors = await getAllMonitors();
    expect(monitors).toStrictEqual([
      {
        name: 'DP-1',
        position: new PhysicalPosition(-1920, 0),
        size: new PhysicalSize(1920, 1080),
        workArea: { position: new PhysicalPosition(-1920, 32), size: new PhysicalSize(1920, 1048) },
        scaleFactor: 1,
      },
      {
        name: null,
        position: new PhysicalPosition(0, 0),
        size: new PhysicalSize(2880, 1800),
        workArea: { position: new PhysicalPosition(0, 0), size: new PhysicalSize(2880, 1750) },
        scaleFactor: 2,
      },
    ]);
  });

  it('takes the whole display as the work area when the host reports none', async () => {
    answering({ 'plugin:window|primary_monitor': { ...LEFT, workArea: undefined } });
    const primary = await getPrimaryMonitor();
    expect(primary?.workArea).toStrictEqual({
      position: new PhysicalPosition(-1920, 0),
      size: new PhysicalSize(1920, 1080),
    });
  });

  it('gives null when the host knows no primary or current display', async () => {
    answering({ 'plugin:window|primary_monitor': null, 'plugin:window|current_monitor': null });
    await expect(getPrimaryMonitor()).resolves.toBeNull();
    await expect(getCurrentMonitor()).resolves.toBeNull();
  });

  it('gives the current display', async () => {
    answering({ 'plugin:window|current_monitor': LAPTOP });
    expect((await getCurrentMonitor())?.scaleFactor).toBe(2);
  });
});
