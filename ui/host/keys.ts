import { currentBridge } from './bridge';

// A window opened by a key press (quick capture) gets the keys typed after the press, which the host
// holds until its page says it can take them.
export function announceTakingKeys(): void {
  currentBridge()?.takesKeys?.();
}
