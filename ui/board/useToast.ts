// One toast at a time: each new text stays 3,500 ms from its own appearance.
import { useEffect, useState } from 'react';

export const TOAST_MS = 3500;

export function useToast(): [string | null, (text: string) => void] {
  const [toast, setToast] = useState<string | null>(null);

  // Setting the text already shown changes no state, so its timer runs on.
  useEffect(() => {
    if (toast === null) return;
    const timer = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);

  return [toast, setToast];
}
