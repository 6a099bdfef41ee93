// Loaded on first use: host events to and from this page.
import { hostInvoke } from './invoke';
import { hostListen, type UnlistenFn } from './listen';
import type { HostEvent } from './bridge';

export type { HostEvent } from './bridge';
export type { UnlistenFn } from './listen';

export function listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  return hostListen(event, handler);
}

// The handler runs for the first event only; the subscription is removed as it arrives.
export async function once<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  let fired = false;
  let unlisten: UnlistenFn | undefined;
  unlisten = await hostListen<T>(event, (received) => {
    if (fired) return;
    fired = true;
    // An event delivered before the subscription promise settled is unsubscribed just below.
    unlisten?.();
    handler(received);
  });
  if (fired) unlisten();
  return unlisten;
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  await hostInvoke('plugin:event|emit', withPayload({ event }, payload));
}

// Sends the event only to the page of the window with the given label.
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await hostInvoke('plugin:event|emit_to', withPayload({ target, event }, payload));
}

function withPayload(args: Record<string, unknown>, payload: unknown): Record<string, unknown> {
  return payload === undefined ? args : { ...args, payload };
}
