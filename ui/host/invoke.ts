import { currentBridge, NO_HOST_ERROR, type InvokeArgs, type InvokeOptions } from './bridge';

// Calls a native command; a failure rejects with the command's error text as it stands.
export function hostInvoke<T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(NO_HOST_ERROR);
  return bridge.invoke(cmd, args, options) as Promise<T>;
}
