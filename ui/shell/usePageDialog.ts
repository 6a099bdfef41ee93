// Confirmation and message dialogs drawn in the page, one at a time. The keyboard is the dialog's from the
// moment it is asked for until it is answered, so keys typed before it renders reach nothing behind it.
import { useCallback, useEffect, useRef, useState } from 'react';

import { holdKeyboard, type KeyboardHold } from './keyboardHold';

export interface DialogRequest {
  text: string;
  // A confirmation offers Cancel beside OK; a message only OK.
  withCancel: boolean;
  answer: (ok: boolean) => void;
}

export interface PageDialog {
  request: DialogRequest | null;
  confirm: (text: string) => Promise<boolean>;
  showMessage: (text: string) => Promise<void>;
}

export function usePageDialog(): PageDialog {
  const [request, setRequest] = useState<DialogRequest | null>(null);
  const held = useRef<KeyboardHold | null>(null);
  useEffect(() => () => held.current?.release(), []);

  const ask = useCallback(
    (text: string, withCancel: boolean) =>
      new Promise<boolean>((resolve) => {
        // A request shown in place of an unanswered one takes over its hold.
        held.current?.release();
        const hold = holdKeyboard();
        held.current = hold;
        setRequest({
          text,
          withCancel,
          answer: (ok) => {
            hold.release();
            setRequest(null);
            resolve(ok);
          },
        });
      }),
    [],
  );

  const confirm = useCallback((text: string) => ask(text, true), [ask]);
  const showMessage = useCallback(async (text: string) => void (await ask(text, false)), [ask]);
  return { request, confirm, showMessage };
}
