// The one place that reaches the bridge object the desktop host injects into every page.

export interface HostEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

// A byte array is sent as the raw request body; anything else as JSON.
export type InvokeArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export interface HostBridge {
  invoke(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  // The page takes keys now; those the host held for its window come next.
  takesKeys?(): void;
}

declare global {
  interface Window {
    hostBridge?: HostBridge;
  }
}

export const NO_HOST_ERROR = 'The desktop host is not available.';

// A presence test only: the bridge's value is not examined.
export function hasNativeHost(): boolean {
  return typeof window !== 'undefined' && 'hostBridge' in window;
}

export function currentBridge(): HostBridge | undefined {
  return hasNativeHost() ? window.hostBridge : undefined;
}
