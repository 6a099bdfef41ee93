// The board's hook: runs the page's sync engine while the board is mounted and follows its info.
import { useEffect, useState } from 'react';

import { onNotesChanged } from '../notes/bridge';
import { getNotesSyncEngine } from './pageEngine';
import { SIGNED_OUT_SYNC_INFO, type SyncInfo } from './types';

export function useNotesSync(): SyncInfo {
  const engine = getNotesSyncEngine();
  const [info, setInfo] = useState<SyncInfo>(() => engine?.getInfo() ?? SIGNED_OUT_SYNC_INFO);
  useEffect(() => {
    if (!engine) return;
    engine.start();
    const unsubscribeInfo = engine.subscribe(setInfo);
    // Every window's saves count, the engine's own too: a pass with nothing dirty makes no request.
    const unsubscribeNotes = onNotesChanged(() => engine.notifyChange());
    const onOnline = () => void engine.online();
    window.addEventListener('online', onOnline);
    return () => {
      window.removeEventListener('online', onOnline);
      unsubscribeNotes();
      unsubscribeInfo();
      engine.stop();
    };
  }, [engine]);
  return info;
}
