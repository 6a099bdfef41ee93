// A stand-in for the bridge object the desktop host injects, for the web tests.
import { vi } from 'vitest';

import type { HostBridge, HostEvent, InvokeArgs } from '../bridge';

export interface FakeBridge extends HostBridge {
  // Delivers an event to the handlers still subscribed to it.
  deliver(event: string, payload: unknown): void;
  subscriberCount(event: string): number;
}

// `answer` gives each command's result; a rejection there reaches the page as is.
export function installFakeBridge(
  answer: (cmd: string, args?: InvokeArgs) => Promise<unknown> = async () => null,
): FakeBridge {
  const handlers = new Map<number, { event: string; handler: (event: HostEvent) => void }>();
  let nextId = 1;
  const bridge: FakeBridge = {
    invoke: vi.fn((cmd: string, args?: InvokeArgs) => answer(cmd, args)),
    listen: vi.fn(async (event: string, handler: (event: HostEvent) => void) => {
      const id = nextId++;
      handlers.set(id, { event, handler });
      return id;
    }),
    unlisten: vi.fn(async (_event: string, id: number) => {
      handlers.delete(id);
    }),
    deliver(event, payload) {
      for (const [id, entry] of [...handlers]) if (entry.event === event) entry.handler({ event, id, payload });
    },
    subscriberCount(event) {
      return [...handlers.values()].filter((entry) => entry.event === event).length;
    },
  };
  window.hostBridge = bridge;
  return bridge;
}
